/*
 * Links files, sections and items by raw pointers in both directions. Each section registers in
 * its file's list and each item in its section's list. Destructors unlink themselves or null out
 * the partner's back pointer, so either side may be destroyed first. Items read lazily through the
 * file's accessor, which setFileName() opens from the factory. apply() and revert() walk every
 * section and item and touch only changed ones; texts are cut to kMaxSettingLength wherever they
 * enter.
 */
#include "store/inifile.h"

#include <algorithm>
#include <charconv>

#include "text/ansi.h"

namespace Store {
namespace {

template <typename T>
void unlink(std::vector<T*>& list, T* item) {
    // Erase-remove drops every entry equal to item, keeping the others in order.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

std::string cut(std::string_view text) {
    return std::string(text.substr(0, kMaxSettingLength));
}

}  // namespace

// --- TINIArquivo

TINIArquivo::~TINIArquivo() {
    // Sections outlive the file detached: clearing their back pointer makes their later unlinking
    // skip this list.
    for (TINISecao* s : m_sections)
        s->m_file = nullptr;
}

void TINIArquivo::setFileName(const std::string& name) {
    // Setting the same name again keeps the open accessor; a new name, or any name while no
    // accessor is open, opens one.
    if (name == m_fileName && m_accessor)
        return;
    // The old accessor is released before the factory opens the new one; if the factory throws,
    // the file is left with the new name and no accessor.
    m_accessor.reset();
    m_fileName = name;
    m_accessor = m_factory(name);
}

void TINIArquivo::apply() {
    for (TINISecao* s : m_sections) {
        for (TINILinha* item : s->items()) {
            if (item->changed())
                item->write();
        }
    }
}

void TINIArquivo::revert() {
    for (TINISecao* s : m_sections) {
        for (TINILinha* item : s->items()) {
            if (item->changed())
                item->read();
        }
    }
}

// --- TINISecao

TINISecao::TINISecao(TINIArquivo* file, std::string caption) : m_caption(std::move(caption)) {
    setArquivoAssociado(file);
}

TINISecao::~TINISecao() {
    setArquivoAssociado(nullptr);
    // Items are left detached rather than destroyed, since the section does not own them.
    for (TINILinha* item : m_items)
        item->m_section = nullptr;
}

void TINISecao::setArquivoAssociado(TINIArquivo* file) {
    if (m_file)
        unlink(m_file->m_sections, this);
    m_file = file;
    if (m_file)
        m_file->m_sections.push_back(this);
}

// --- TINILinha

TINILinha::TINILinha(TINISecao* section, std::string caption, std::string defaultText)
    : m_caption(std::move(caption)),
      m_default(cut(defaultText)),
      m_text(m_default),
      m_changed(!m_default.empty()) {
    // m_default is declared before m_text and m_changed, so both start from the already cut
    // default: a default of "5" starts as text "5", marked changed.
    setSecaoAssociada(section);
}

TINILinha::~TINILinha() {
    setSecaoAssociada(nullptr);
}

void TINILinha::setSecaoAssociada(TINISecao* section) {
    if (m_section)
        unlink(m_section->m_items, this);
    m_section = section;
    if (m_section)
        m_section->m_items.push_back(this);
}

SettingsBackend* TINILinha::accessor() const {
    // Without section, file or accessor there is no store: Text() returns the text in memory, and
    // read() and write() do nothing.
    return m_section && m_section->ArquivoAssociado() ? m_section->ArquivoAssociado()->accessor()
                                                      : nullptr;
}

const std::string& TINILinha::Text() {
    if (!m_loaded && accessor())
        read();
    return m_text;
}

void TINILinha::setText(std::string_view text) {
    // Load first: a change made before the first read must not be replaced by that read,
    // and setting the stored value must not count as a change.
    const std::string value = cut(text);
    if (value == Text())
        return;
    m_text = value;
    m_changed = true;
    // Without AutoApply the item stays changed until apply() or write().
    if (m_section && m_section->ArquivoAssociado() && m_section->ArquivoAssociado()->AutoApply())
        write();
}

int TINILinha::asInteger() {
    int value = 0;
    // Text "abc" with default "10" gives 10; with an empty default it gives 0.
    if (parseSettingInteger(Text(), value) || parseSettingInteger(m_default, value))
        return value;
    return 0;
}

void TINILinha::setAsInteger(int value) {
    setText(std::to_string(value));
}

bool TINILinha::asBoolean() {
    return ::Text::sameTextAnsi(Text(), "true");
}

void TINILinha::setAsBoolean(bool value) {
    setText(value ? "true" : "false");
}

void TINILinha::read() {
    SettingsBackend* store = accessor();
    if (!store)
        return;
    // The current text is the fallback, so a key missing from the store keeps the default or last
    // value.
    m_text = cut(store->readString(m_section->Caption(), m_caption, m_text));
    m_loaded = true;
    m_changed = false;
}

void TINILinha::write() {
    SettingsBackend* store = accessor();
    if (!store)
        return;
    store->writeString(m_section->Caption(), m_caption, m_text);
    m_changed = false;
}

bool parseSettingInteger(std::string_view text, int& value) {
    const std::string trimmed = Text::Trim(text);
    std::string_view s = trimmed;
    // from_chars takes '-' but not '+', so a leading '+' is dropped first: " +42 " gives 42, while
    // "+" alone leaves an empty view and fails.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && result.ec == std::errc() && result.ptr == s.data() + s.size();
}

}  // namespace Store
