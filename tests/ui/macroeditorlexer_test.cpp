// The editor's ZavrikScript colouring and folding: the line scanner on its own, and the
// lexer at work inside a QScintilla editor.

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <string>

#include "ui/zavriklexer.h"
#include "ui/zavriklexerscan.h"

namespace {

using namespace ZavrikLexing;

// One letter per byte: '-' default, 'c' comment, 'k' keyword, 's' string, 'n' number.
char letterOf(int style) {
    switch (style) {
        case kComment:
            return 'c';
        case kKeyword:
            return 'k';
        case kString:
            return 's';
        case kNumber:
            return 'n';
        default:
            return '-';
    }
}

// Builds one letter per byte from the runs styleLine returns, and checks that the runs tile the
// line: the first starts at 0, each later one starts where the last ended, and none is empty. The
// result is only as long as the runs reach, so comparing its size with the line's catches runs
// that stop short or go past the end.
std::string stylesOf(std::string_view line) {
    std::string letters;
    int expectedStart = 0;
    for (const StyleRun& run : styleLine(line)) {
        EXPECT_EQ(run.start, expectedStart) << "runs leave a gap in: " << line;
        EXPECT_GT(run.length, 0);
        letters.append(std::size_t(run.length), letterOf(run.style));
        expectedStart = run.start + run.length;
    }
    return letters;
}

struct StyleCase {
    const char* line;
    const char* styles;
};

// Each styles string has one letter per byte of its line. "Rem" is a comment only as a whole word,
// so "Remark" stays plain. A doubled quote stays inside the string, so "a""b" gives six s. An
// unclosed string runs to the end of the line. A trailing & or # belongs to its number, a #…#
// literal is a number, and x1 is a name. A quote inside a comment stays comment.
const StyleCase kStyleCases[] = {
    {"Dim s As String", "kkk---kk-kkkkkk"},
    {"x = \"a\"\"b\" ' note", "----ssssss-cccccc"},
    {"Rem all of it", "ccccccccccccc"},
    {"x = 1: Rem tail", "----n--cccccccc"},
    {"If x Then Rem tail", "kk---kkkk-cccccccc"},
    {"Remark = 1", "---------n"},
    {"y = &HFF + 1.5E3 - x1 + &O17&", "----nnnn---nnnnn--------nnnnn"},
    {"d = #2026-12-12# + 2#", "----nnnnnnnnnnnn---nn"},
    {"If Url Like \"*x*\" Then", "kk-----kkkk-sssss-kkkk"},
    {"Level = Text & Page", "-------------------"},
    {"s = \"open", "----sssss"},
    {"s = Left$(t, 2)", "-------------n-"},
    {"END SUB", "kkk-kkk"},
    {"x = 3 ' \"not a string\"", "----n-cccccccccccccccc"},
};

TEST(ZavrikLexerScan, StylesEachKindOfToken) {
    for (const StyleCase& c : kStyleCases)
        EXPECT_EQ(stylesOf(c.line), c.styles) << c.line;
}

struct BlockCase {
    const char* line;
    int closed;
    int opened;
};

// closed and opened count the blocks a line ends and begins. A block begun and ended on one line,
// as in the For…Next and While…Wend cases, counts in neither. A one-line If opens nothing, but
// "Then" followed only by a comment still opens one. "Next j, i" closes two, a bare "End" or "Exit
// For" changes nothing, and words inside strings and comments are ignored.
const BlockCase kBlockCases[] = {
    {"Sub Main", 0, 1},
    {"Private Function F(x) As Long", 0, 1},
    {"End Sub", 1, 0},
    {"If x Then", 0, 1},
    {"If x Then ' block all the same", 0, 1},
    {"If x Then y = 1", 0, 0},
    {"ElseIf y Then", 0, 0},
    {"End If", 1, 0},
    {"For i = 1 To 3: s = s + i: Next", 0, 0},
    {"Next j, i", 2, 0},
    {"Do While x < 3", 0, 1},
    {"Loop Until x", 1, 0},
    {"While x: Wend", 0, 0},
    {"Select Case x", 0, 1},
    {"Case Else", 0, 0},
    {"End Select: With obj", 1, 1},
    {"Exit For", 0, 0},
    {"End", 0, 0},
    {"' For a comment", 0, 0},
    {"s = \"Sub For Do\"", 0, 0},
};

TEST(ZavrikLexerScan, CountsTheBlocksALineOpensAndCloses) {
    for (const BlockCase& c : kBlockCases) {
        const BlockChange change = blockChange(c.line);
        EXPECT_EQ(change.closed, c.closed) << c.line;
        EXPECT_EQ(change.opened, c.opened) << c.line;
    }
}

// Each line stops in the middle of a token, such as a lone quote, "&H" with no digits or "1E+"
// with no exponent; the size check shows the runs end exactly at the line's end.
TEST(ZavrikLexerScan, HostileLinesStayInBounds) {
    for (const char* line : {"\"", "#", "#1", "&H", "&", "1E", "1E+", ".", "x$", "'", "Rem", ":"})
        EXPECT_EQ(stylesOf(line).size(), std::string_view(line).size()) << line;
}

// The lexer inside an editor: styles by position, fold levels by line.
class ZavrikLexerInEditor : public ::testing::Test {
protected:
    // setUtf8 makes editor positions byte offsets into UTF-8 text, which the one-letter-per-byte
    // expectations rely on.
    ZavrikLexerInEditor() {
        m_editor.setUtf8(true);
        m_editor.setLexer(new ZavrikLexer(&m_editor));
        m_editor.setFolding(QsciScintilla::BoxedTreeFoldStyle);
    }

    void setText(const char* text) {
        m_editor.setText(QString::fromUtf8(text));
        // recolor styles the whole text at once, so styles and fold levels can be read without the
        // editor ever painting.
        m_editor.recolor();
    }
    // The styles of line `line` (0-based), one letter per byte.
    std::string lineStyles(int line) {
        // SCI_GETLINEENDPOSITION stops before the line-end characters, so the CRLF line "'
        // greeting" gives ten letters, not twelve.
        const long begin = m_editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long end = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        std::string letters;
        for (long pos = begin; pos < end; ++pos)
            letters +=
                letterOf(int(m_editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)));
        return letters;
    }
    // "<depth>" or "<depth>+" for a fold header.
    std::string foldOf(int line) {
        // The number bits hold the depth plus SC_FOLDLEVELBASE, and subtracting the base leaves
        // the depth; a level of base+1 with the header flag set reads "1+".
        const long level = m_editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line);
        std::string text = std::to_string((level & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) -
                                          QsciScintillaBase::SC_FOLDLEVELBASE);
        if (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG)
            text += '+';
        return text;
    }

    QsciScintilla m_editor;
};

TEST_F(ZavrikLexerInEditor, StylesTheFixtureByPosition) {
    setText(
        "' greeting\r\n"
        "Sub Main\r\n"
        "  Debug.Print \"\xc3\xa9t\xc3\xa9\"; 42\r\n"
        "End Sub");
    EXPECT_EQ(lineStyles(0), "cccccccccc");
    EXPECT_EQ(lineStyles(1), "kkk-----");
    // "été" is five bytes in the editor's UTF-8: the string covers all of them.
    EXPECT_EQ(lineStyles(2), "--------------sssssss--nn");
    EXPECT_EQ(lineStyles(3), "kkk-kkk");
}

TEST_F(ZavrikLexerInEditor, FoldsNestedBlocksAndFollowsEdits) {
    setText(
        "Sub Main\n"
        "  For i = 1 To 3\n"
        "    If i = 2 Then\n"
        "      Debug.Print i\n"
        "    End If\n"
        "  Next\n"
        "End Sub\n"
        "x = 1\n");
    // A line that opens a block is a header at the depth outside it, and the lines inside are one
    // deeper. A closing line such as "End If" keeps the inner depth, "3", and only the line after
    // it drops back.
    const char* expected[] = {"0+", "1+", "2+", "3", "3", "2", "1", "0"};
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(foldOf(line), expected[line]) << "line " << line;

    // Typing "End Sub" away leaves the procedure open down to the end.
    m_editor.setSelection(6, 0, 6, 7);
    m_editor.removeSelectedText();
    m_editor.recolor();
    EXPECT_EQ(foldOf(6), "1");
    EXPECT_EQ(foldOf(7), "1");
}

}  // namespace
