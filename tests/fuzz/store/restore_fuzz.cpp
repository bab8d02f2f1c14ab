// Arbitrary bytes as a job archive, restored into a scratch directory: the restore must
// stop cleanly on any damage and never write outside its target. The same bytes also go
// through block compression and back, which must give them back unchanged, and straight
// into the decoders.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "store/archivereader.h"
#include "store/compression.h"

namespace {
namespace fs = std::filesystem;

// parent/target: after a restore the parent must hold the target and nothing else.
struct Scratch {
    fs::path parent;
    fs::path target;
    Scratch() {
        std::string tmpl = (fs::temp_directory_path() / "restore-fuzz-XXXXXX").string();
        parent = ::mkdtemp(tmpl.data());
        target = parent / "smp1";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(parent, ec);
    }
};

void checkCompression(const uint8_t* data, size_t size) {
    const Store::ByteView piece(data, size < 4096 ? size : 4096);
    const std::optional<Store::Bytes> packed = Store::compressPiece(piece);
    if (!packed)
        return;
    Store::Bytes back;
    if (packed->size() >= piece.size() || !Store::decompressPiece(*packed, piece.size(), back) ||
        !std::equal(back.begin(), back.end(), piece.begin(), piece.end()))
        std::abort();
}

// The decoders straight on the bytes, without the checksum in the way: the first two
// bytes give the expected length.
void checkDecoders(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const std::size_t expected = (data[0] | data[1] << 8) % 4097;
    Store::Bytes out;
    if (Store::decompressPiece(Store::ByteView(data + 2, size - 2), expected, out) &&
        out.size() != expected)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    std::error_code ec;
    fs::remove_all(scratch.target, ec);
    fs::create_directory(scratch.target);

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Store::restoreArchive(in, scratch.target);

    int entries = 0;
    for (const auto& e : fs::directory_iterator(scratch.parent)) {
        (void)e;
        ++entries;
    }
    for (const auto& e : fs::directory_iterator(scratch.target)) {
        if (!e.is_regular_file())
            std::abort();
    }
    if (entries != 1)
        std::abort();
    checkCompression(data, size);
    checkDecoders(data, size);
    return 0;
}
