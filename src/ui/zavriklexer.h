#pragma once
// ZavrikLexer: the editor's colouring and folding of ZavrikScript. QScintilla asks it to
// style a range of lines; it styles whole lines (keywords, strings, comments, numbers)
// and gives each line its fold level from the blocks opened and closed before it. Each
// line keeps the block depth after it as its line state, so restyling starts at any line.
// It belongs to the editor widget it is set on.

#include <Qsci/qscilexercustom.h>

class ZavrikLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit ZavrikLexer(QObject* parent = nullptr);
    ~ZavrikLexer() override;

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

private:
    void styleLine(int line);
    int depthBefore(int line) const;
};
