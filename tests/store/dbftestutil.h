#pragma once
// Helpers for the record table tests: a scratch directory per test, whole-file reads and
// writes, and the declarations of small tables.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/tzdbf.h"

namespace DbfTest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dbftest.XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A table like the e-mail table: "email" C 50 indexed, "status" C 2.
inline Store::DbfDeclaration emailDecl(const TempDir& dir, bool hideDeleted = false) {
    Store::DbfDeclaration d;
    d.DbfFileName = dir.file("emails.dbf");
    d.DbfFields = {"email,C,50,0", "status,C,2,0"};
    d.IndexList = {"1,emails.ntx,email"};
    d.HideDeletedRecs = hideDeleted;
    return d;
}

// A small table with a numeric and a memo field.
inline Store::DbfDeclaration mixedDecl(const TempDir& dir) {
    Store::DbfDeclaration d;
    d.DbfFileName = dir.file("mixed.dbf");
    d.DbfFields = {"name,C,10,0", "n,N,5,0", "note,M,10,0"};
    d.IndexList = {"1,mixed.ntx,name"};
    return d;
}

inline void addRow(Store::TTzDbf& t, const std::string& field, const std::string& value) {
    t.insert();
    t.setFieldAsString(field, value);
    t.post();
}

}  // namespace DbfTest
