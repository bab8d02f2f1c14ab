#include "platform/datadirectory.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "store/storetestdir.h"
#include "store/workdir.h"

namespace {
namespace fs = std::filesystem;

// Sets TMPDIR for one test and puts the old value back.
class TmpDirVariable {
public:
    explicit TmpDirVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", value);
    }
    ~TmpDirVariable() {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TmpDirVariable(const TmpDirVariable&) = delete;
    TmpDirVariable& operator=(const TmpDirVariable&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

TEST(TempDirectoryTest, AMissingTmpdirIsNamedAndCreatedWithTheWorkDirectory) {
    Store::Testing::ScratchDir scratch;
    const fs::path missing = scratch / "not/yet";
    const TmpDirVariable tmpdir(QByteArray::fromStdString(missing.string() + "/"));

    const fs::path temp = Platform::tempDirectory();
    EXPECT_EQ(temp, missing);
    EXPECT_EQ(Store::CreateWorkDir(temp), missing / "smp1");
    EXPECT_TRUE(fs::is_directory(missing / "smp1"));
}

TEST(TempDirectoryTest, ExistingTmpdirIsUsedAsItIs) {
    Store::Testing::ScratchDir scratch;
    const TmpDirVariable tmpdir(QByteArray::fromStdString(scratch.path().string()));
    EXPECT_EQ(fs::canonical(Platform::tempDirectory()), fs::canonical(scratch.path()));
}

}  // namespace
