/*
 * ZavrikLexer connects QScintilla's custom-lexer calls to the ZavrikLexing line scanner. styleText
 * widens the requested byte range to whole lines and hands each line, in ascending order, to
 * styleLine. styleLine writes the scanner's runs with startStyling and setStyling, sets the line's
 * fold level, and stores the block depth after the line as its line state. depthBefore reads that
 * state back from the previous line, so each line's fold level depends on the line above it having
 * been styled first.
 */
#include "ui/zavriklexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <algorithm>

#include "ui/zavriklexerscan.h"

namespace {

using ZavrikLexing::Style;

// The editor's font: "Courier New" where it exists, another fixed-pitch font elsewhere.
QFont editorFont() {
    QFont font(QStringLiteral("Courier New"));
    // The TypeWriter hint and fixed pitch let Qt fall back to a monospace font when Courier New is
    // not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A pixel size keeps the glyph height the same at any screen DPI.
    font.setPixelSize(13);
    return font;
}

}  // namespace

ZavrikLexer::ZavrikLexer(QObject* parent) : QsciLexerCustom(parent) {}

ZavrikLexer::~ZavrikLexer() = default;

const char* ZavrikLexer::language() const {
    return "ZavrikScript";
}

QString ZavrikLexer::description(int style) const {
    switch (style) {
        case ZavrikLexing::kDefault:
            return QStringLiteral("Default");
        case ZavrikLexing::kComment:
            return QStringLiteral("Comment");
        case ZavrikLexing::kKeyword:
            return QStringLiteral("Keyword");
        case ZavrikLexing::kString:
            return QStringLiteral("String");
        case ZavrikLexing::kNumber:
            return QStringLiteral("Number");
        default:
            return QString();  // tells QScintilla the style does not exist
    }
}

QColor ZavrikLexer::defaultColor(int style) const {
    switch (style) {
        case ZavrikLexing::kComment:
            return QColor(0x00, 0x80, 0x00);
        case ZavrikLexing::kKeyword:
            return QColor(0x00, 0x00, 0xa0);
        case ZavrikLexing::kString:
            return QColor(0xa0, 0x10, 0x10);
        case ZavrikLexing::kNumber:
            return QColor(0x00, 0x70, 0x80);
        default:
            // kDefault and any unknown style number are painted black.
            return QColor(Qt::black);
    }
}

QFont ZavrikLexer::defaultFont(int style) const {
    QFont font = editorFont();
    // Only keywords are bold and only comments are italic; the other styles use the plain editor
    // font.
    if (style == ZavrikLexing::kKeyword)
        font.setBold(true);
    if (style == ZavrikLexing::kComment)
        font.setItalic(true);
    return font;
}

QColor ZavrikLexer::defaultPaper(int /*style*/) const {
    return QColor(Qt::white);
}

void ZavrikLexer::styleText(int start, int end) {
    QsciScintilla* sci = editor();
    // If no editor is attached or the range is empty, nothing is styled.
    if (!sci || end <= start)
        return;
    const int first = int(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int last = int(sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end - 1));
    for (int line = first; line <= last; ++line)
        styleLine(line);
}

// The depth after the line before, as that line's state recorded it.
int ZavrikLexer::depthBefore(int line) const {
    if (line <= 0)
        return 0;
    // A line whose state was never set reads as 0, which is the same depth as the top of the
    // document.
    return int(editor()->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line - 1));
}

void ZavrikLexer::styleLine(int line) {
    QsciScintilla* sci = editor();
    const int begin = int(sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const int textEnd = int(sci->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
    const int next = int(sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1));
    const int lineEnd = next > textEnd ? next : textEnd;  // the last line has no line end
    // Only the text is copied, without its line end, so the scanner never sees CR or LF.
    const QByteArray bytes = sci->bytes(begin, textEnd);
    const std::string_view text(bytes.constData(), std::size_t(textEnd - begin));

    // Each setStyling call continues where the last one stopped, so the runs must cover the text
    // in order without gaps, as styleLine returns them.
    startStyling(begin);
    for (const ZavrikLexing::StyleRun& run : ZavrikLexing::styleLine(text))
        setStyling(run.length, run.style);
    // The line-end bytes get kDefault, so the styling position reaches the next line's first byte.
    if (lineEnd > textEnd)
        setStyling(lineEnd - textEnd, ZavrikLexing::kDefault);

    const ZavrikLexing::BlockChange change = ZavrikLexing::blockChange(text);
    const int before = depthBefore(line);
    // Clamped at 0, so a stray End cannot push later lines below the base level. Example: before 0
    // on "Sub Foo()" gives opened 1 and after 1; before 1 on "End Sub" gives closed 1 and after 0.
    const int after = std::max(0, before - change.closed + change.opened);
    // A closing line (End Sub) folds away with the block it ends; an opening line heads
    // the lines after it.
    int level = QsciScintillaBase::SC_FOLDLEVELBASE + before;
    // "End If: If y Then" closes one block and opens one, so after equals before and the line is
    // not a header.
    if (after > before)
        level |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    sci->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line, level);
    // The next line's depthBefore reads this value.
    sci->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, after);
}
