#pragma once
// A settings store in memory, a data directory of its own, the five lists, the expression
// filter and a recording prompter: everything the options dialog works on, so a test can
// compare it before and after.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "fakeprompter.h"
#include "store/listfiles.h"
#include "store/settingsbackend.h"
#include "store/treg.h"
#include "text/descendantparser.h"
#include "ui/dialogcontext.h"

namespace Dialogs::Testing {

inline QByteArray fileBytes(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return in.readAll();
}

inline void writeBytes(const std::filesystem::path& file, const QByteArray& bytes) {
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// Shows the dialog as the active window, so focus changes and accelerators behave as
// they do for the user.
inline void showActive(QWidget* dialog) {
    dialog->show();
    QApplication::setActiveWindow(dialog);
}

inline QPushButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box != nullptr ? box->button(which) : nullptr;
}

class DialogFixture : public ::testing::Test {
protected:
    DialogContext context() { return {*m_reg, m_lists, dataDir(), m_parser, m_prompter}; }
    // A value already in the store when the program starts: the settings are read anew.
    void store(const char* section, const char* key, const std::string& value) {
        m_settings->values[{section, key}] = value;
        m_reg = std::make_unique<Store::TReg>(Store::memorySettingsFactory(m_settings));
    }
    std::filesystem::path dataDir() const { return m_dir.path().toStdString(); }

    std::shared_ptr<Store::MemorySettings> m_settings = std::make_shared<Store::MemorySettings>();
    std::unique_ptr<Store::TReg> m_reg =
        std::make_unique<Store::TReg>(Store::memorySettingsFactory(m_settings));
    QTemporaryDir m_dir;
    Store::PatternLists m_lists;
    Text::TDescendantParser m_parser;
    FakePrompter m_prompter;
};

}  // namespace Dialogs::Testing
