// Opens arbitrary bytes as a table (with or without a memo file) and walks it: every
// navigation, read, lookup and, on a writable copy, insert, delete and pack must either
// work or throw DbfError; nothing may crash or read outside the files.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/dbferror.h"
#include "store/tzdbf.h"

namespace {

const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string pattern = "/tmp/table_fuzz.XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void walk(Store::TTzDbf& t) {
    for (int order = 0; order <= 1; ++order) {
        t.SetOrderTo(order);
        int steps = 0;
        for (t.first(); !t.eof() && steps < 1000; t.next(), ++steps) {
            for (const Store::DbfField& f : t.fields()) {
                (void)t.fieldAsString(f.name);
                (void)t.fieldAsInteger(f.name);
            }
            (void)t.Deleted();
        }
        for (t.last(); !t.bof() && steps < 2000; t.prior(), ++steps)
            (void)t.recNo();
    }
    for (const char* key : {"", "a", "http://", "\xE9"})
        (void)t.Find(key);
}

void modify(Store::TTzDbf& t) {
    t.insert();
    t.setFieldAsString("email", "fuzz@example.com");
    t.post();
    t.setRecNo(1);
    t.DeleteRec();
    t.Pack();
    walk(t);
}

}  // namespace

// Input: one flag byte (bit 0: a memo file follows, bit 1: writable, bit 2: hide
// deleted), with a memo two bytes of table length, then the table and the memo bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    size_t tableSize = size;
    const bool memo = flags & 1;
    if (memo) {
        if (size < 2)
            return 0;
        tableSize = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    }
    const std::string dir = scratchDir();
    std::remove((dir + "/t.ntx").c_str());
    std::remove((dir + "/t.dbt").c_str());
    writeFile(dir + "/t.dbf", data, tableSize);
    if (memo)
        writeFile(dir + "/t.dbt", data + tableSize, size - tableSize);
    Store::DbfDeclaration d;
    d.DbfFileName = dir + "/t.dbf";
    d.DbfFields = {"email,C,50,0"};
    d.IndexList = {"1,t.ntx,email"};
    d.CreateIfNotFound = false;
    d.ReadOnly = !(flags & 2);
    d.HideDeletedRecs = flags & 4;
    try {
        Store::TTzDbf t(d);
        t.open();
        walk(t);
        if (!d.ReadOnly)
            modify(t);
        t.close();
        t.open();  // the index files just written must load
        walk(t);
    } catch (const Store::DbfError&) {
    }
    return 0;
}
