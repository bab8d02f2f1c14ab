#pragma once
// The settings model: a settings file (TINIArquivo, one key of the store), its sections
// (TINISecao) and their items (TINILinha, one string value each). Every option of the
// program is one item; TReg (treg.h) declares them all.
//
// An item is in one of three states: not loaded (it holds its default), loaded, or
// changed (it holds a value not yet written). Reading the text of a not-loaded item reads
// it from the store; apply() writes every changed item; revert() reads them back. With
// AutoApply each change is written at once. Nothing is written unless asked.
//
// Ownership: the objects refer to each other by pointer and unlink themselves when
// destroyed, so they may be members of one object in any order. Backend errors are not
// caught here: they reach the caller.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/settingsbackend.h"

namespace Store {

class TINISecao;
class TINILinha;

inline constexpr std::size_t kMaxSettingLength = 255;  // longer texts are cut

class TINIArquivo {
public:
    explicit TINIArquivo(SettingsBackendFactory factory) : m_factory(std::move(factory)) {}
    ~TINIArquivo();
    TINIArquivo(const TINIArquivo&) = delete;
    TINIArquivo& operator=(const TINIArquivo&) = delete;

    // Opening a different key path frees the old accessor and opens a new one.
    void setFileName(const std::string& name);
    const std::string& FileName() const { return m_fileName; }
    bool AutoApply() const { return m_autoApply; }
    void setAutoApply(bool on) { m_autoApply = on; }

    // Writes every changed item, sections in order and items in order within each.
    void apply();
    // Reads every changed item back from the store, dropping unapplied changes.
    void revert();

    SettingsBackend* accessor() const { return m_accessor.get(); }
    const std::vector<TINISecao*>& sections() const { return m_sections; }

private:
    friend class TINISecao;
    SettingsBackendFactory m_factory;             // opens accessors by key path
    std::unique_ptr<SettingsBackend> m_accessor;  // null until a file name is set
    std::string m_fileName;                       // key path, e.g. "Software\Zavrik\Ornitrax"
    bool m_autoApply = false;                     // write each change at once
    std::vector<TINISecao*> m_sections;           // not owned
};

class TINISecao {
public:
    TINISecao(TINIArquivo* file, std::string caption);
    ~TINISecao();
    TINISecao(const TINISecao&) = delete;
    TINISecao& operator=(const TINISecao&) = delete;

    const std::string& Caption() const { return m_caption; }
    TINIArquivo* ArquivoAssociado() const { return m_file; }
    // Moves the section from its old file's list to the new one's.
    void setArquivoAssociado(TINIArquivo* file);
    const std::vector<TINILinha*>& items() const { return m_items; }

private:
    friend class TINIArquivo;
    friend class TINILinha;
    TINIArquivo* m_file = nullptr;    // the file it belongs to, may be null
    std::string m_caption;            // section name
    std::vector<TINILinha*> m_items;  // not owned
};

class TINILinha {
public:
    // A non-empty default marks the item changed, so the file's first revert reads it.
    TINILinha(TINISecao* section, std::string caption, std::string defaultText = {});
    ~TINILinha();
    TINILinha(const TINILinha&) = delete;
    TINILinha& operator=(const TINILinha&) = delete;

    const std::string& Caption() const { return m_caption; }
    const std::string& Default() const { return m_default; }
    TINISecao* SecaoAssociada() const { return m_section; }
    void setSecaoAssociada(TINISecao* section);

    const std::string& Text();
    // Cuts to 255 characters; a text equal to the current one changes nothing.
    void setText(std::string_view text);
    // Decimal text. A text that is not a number gives the default's number, else 0.
    int asInteger();
    void setAsInteger(int value);
    // "true" in any letter case is true; every other text, the empty one too, is false.
    bool asBoolean();
    void setAsBoolean(bool value);

    bool loaded() const { return m_loaded; }
    bool changed() const { return m_changed; }
    // Reads the value from the store (default: the current text).
    void read();
    // Writes the value to the store.
    void write();

private:
    friend class TINISecao;
    SettingsBackend* accessor() const;

    TINISecao* m_section = nullptr;  // the section it belongs to, may be null
    std::string m_caption;           // value name
    std::string m_default;           // the declared text
    std::string m_text;              // current value
    bool m_loaded = false;           // read from the store
    bool m_changed = false;          // differs from what was last read or written
};

// The integer reading of a setting text: optional blanks, sign and decimal digits that
// fit an int. False when the text is not such a number.
bool parseSettingInteger(std::string_view text, int& value);

}  // namespace Store
