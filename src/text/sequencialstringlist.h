#pragma once
// TSequencialStringList: a list of text lines held as one string, read front to back.
// A fetch slot collects a page's address candidates and admitted links in one; the
// frontier reads the links back line by line. Lines never contain a line feed.

#include <string>
#include <string_view>

namespace Text {

class TSequencialStringList {
public:
    // Appends the line and a line feed; an empty line is ignored.
    void Add(std::string_view line) {
        if (line.empty())
            return;
        m_text.append(line);
        m_text.push_back('\n');
    }

    // Moves the read position back to the first line.
    void Reset() { m_pos = 0; }

    // True once every line has been read.
    bool Eof() const { return m_pos >= m_text.size(); }

    // The next line without its line feed; empty at the end.
    std::string Next() {
        if (Eof())
            return {};
        const size_t lf = m_text.find('\n', m_pos);
        const size_t end = lf == std::string::npos ? m_text.size() : lf;
        std::string line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return line;
    }

    void Clear() {
        m_text.clear();
        m_pos = 0;
    }
    bool Empty() const { return m_text.empty(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;  // every line followed by '\n'
    size_t m_pos = 0;    // start of the next line to read
};

}  // namespace Text
