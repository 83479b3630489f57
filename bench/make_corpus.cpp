// make_bench_corpus: writes the benchmark's deterministic inputs.
//
//   make_bench_corpus unpack tiny|many|small|large DIR
//       DIR/archive.databin  a game-like databin archive
//       DIR/archive.zip      the same entries, the compressed ones as the very same deflate
//                            streams, named as the unpack names them ("_outData/0007.dat")
//       DIR/entries.tsv      one line per entry: number, name, method, dataPos, storedSize, size
//   make_bench_corpus unpack bulk DIR
//       the same three files for 24 game-like entries of 16 MiB, all zlib streams: a test of
//       inflating alone, as little else as an unpack can do
//   make_bench_corpus bomb DIR
//       DIR/archive.databin  three entries, the middle one 4095 MiB of zeros from a 4 MB stream
//   make_bench_corpus import DIR
//       DIR/new.dat          64 MiB of game-like data to import
//       DIR/target.databin   a small archive to import it into
//
// Entry sizes are log-normal around a 24 KiB median; about 80% of the entries are zlib streams
// of structured data (2-3x smaller), 20% stored incompressible data, and about one in ten is a
// model followed by its companion.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>

#include "archive_builder/archive_file_writer.h"
#include "archive_builder/sample_archive.h"
#include "zip_writer.h"

namespace {

using archive_builder::Bytes;
using archive_builder::Rng;

struct CorpusSpec {
    const char* name;
    std::uint32_t entryCount;
    double sizeSigma;         // of the log of the entry size; sets the total with the count
    std::uint32_t bulkCount;  // entries of 8 to 48 MiB spread over the archive (sound banks, movies)
    std::uint64_t seed;
};

// tiny: a few MB, for a quick check of the benchmark itself; small: about 100 MB decoded;
// large: about 1.5 GB decoded; many: 5,000 entries of small ones, where creating and closing
// files is most of the work (the Windows build's closes under Wine).
constexpr CorpusSpec kCorpora[] = {
    {"tiny", 300, 0.95, 0, 4004},
    {"many", 5000, 0.95, 0, 5005},
    {"small", 2000, 0.95, 1, 1001},
    {"large", 20000, 1.47, 4, 2002},
};

constexpr double kMedianEntrySize = 24 * 1024;
constexpr double kMinEntrySize = 100;
constexpr double kMaxEntrySize = 64 << 20;
constexpr double kMinBulkSize = 8 << 20;
constexpr double kMaxBulkSize = 48 << 20;
constexpr std::size_t kImportSize = 64 << 20;
constexpr std::uint32_t kBulkEntryCount = 24;
constexpr std::size_t kBulkEntrySize = 16 << 20;

std::size_t logNormalSize(Rng& rng, double sigma) {
    const double u1 = 1.0 - rng.unit();  // in (0, 1], so the log is finite
    const double u2 = rng.unit();
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    const double size = kMedianEntrySize * std::exp(sigma * normal);
    return static_cast<std::size_t>(std::clamp(size, kMinEntrySize, kMaxEntrySize));
}

std::size_t bulkSize(Rng& rng) {
    return static_cast<std::size_t>(kMinBulkSize * std::pow(kMaxBulkSize / kMinBulkSize, rng.unit()));
}

std::string modelNameFor(Rng& rng) {
    static const char* const kPrefixes[] = {"pl", "em", "wp", "ob", "stg", "npc", "fx"};
    char name[17];
    std::snprintf(name, sizeof name, "%s%04u", kPrefixes[rng.below(7)], rng.below(10000));
    return name;
}

std::uint32_t crcOf(const Bytes& content) {
    return static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
}

struct Totals {
    std::uint64_t decoded = 0, stored = 0, compressedCount = 0, modelCount = 0, largest = 0;
};

class CorpusWriter {
public:
    CorpusWriter(const std::string& dir, std::uint32_t entryCount)
        : archive_(dir + "/archive.databin", entryCount), zip_(dir + "/archive.zip"), manifest_(dir + "/entries.tsv") {
        manifest_ << "number\tname\tmethod\tdataPos\tstoredSize\tsize\n";
    }

    // Adds `content` as a zlib stream, or as it is when `compress` is false or the stream
    // would not be shorter (the archive reads such an entry as stored).
    void add(const std::string& name, const Bytes& content, bool compress) {
        Bytes stream = compress ? archive_builder::zlibCompress(content, Z_DEFAULT_COMPRESSION) : Bytes{};
        const bool deflated = compress && stream.size() < content.size();
        const std::string zipName = "_outData/" + name;
        archive_builder::Entry entry = deflated ? archive_builder::Entry{} : archive_builder::storedEntry(content);
        if (deflated) {
            entry.size = static_cast<std::uint32_t>(content.size());
            entry.stored = std::move(stream);
            // A zlib stream is a 2-byte header, raw deflate data and a 4-byte Adler-32.
            const std::span<const std::uint8_t> raw(entry.stored.data() + 2, entry.stored.size() - 6);
            zip_.addDeflated(zipName, raw, crcOf(content), entry.size);
        } else {
            zip_.addStored(zipName, content, crcOf(content));
        }
        const std::uint64_t dataPos = archive_.add(entry);
        manifest_ << number_++ << '\t' << name << '\t' << (deflated ? "deflate" : "stored") << '\t' << dataPos << '\t'
                  << entry.stored.size() << '\t' << entry.size << '\n';
        totals_.decoded += content.size();
        totals_.stored += entry.stored.size();
        totals_.compressedCount += deflated;
        totals_.largest = std::max<std::uint64_t>(totals_.largest, content.size());
    }

    void countModel() { ++totals_.modelCount; }
    std::uint32_t count() const { return number_; }
    const Totals& totals() const { return totals_; }

    bool finish() {
        manifest_.close();
        return archive_.finish() && zip_.finish() && !manifest_.fail();
    }

private:
    archive_builder::ArchiveFileWriter archive_;
    bench::ZipWriter zip_;
    std::ofstream manifest_;
    std::uint32_t number_ = 0;
    Totals totals_;
};

std::string datName(std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%04u.dat", number);
    return name;
}

std::string modelFileName(std::uint32_t number, const std::string& model, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%05u_%s.%s", number, model.c_str(), extension);
    return name;
}

bool writeUnpackCorpus(const CorpusSpec& spec, const std::string& dir) {
    Rng rng(spec.seed);
    CorpusWriter writer(dir, spec.entryCount);
    const std::uint32_t bulkEvery = spec.bulkCount == 0 ? UINT32_MAX : spec.entryCount / spec.bulkCount;
    std::uint32_t nextBulk = bulkEvery / 2;
    while (writer.count() < spec.entryCount) {
        const std::uint32_t kind = rng.below(10);
        const std::uint32_t number = writer.count();
        if (number >= nextBulk) {
            nextBulk += bulkEvery;
            const std::size_t size = bulkSize(rng);
            const bool compress = kind >= 3;
            writer.add(
                datName(number),
                compress ? archive_builder::gameLikeContent(rng, size) : archive_builder::noiseContent(rng, size),
                compress);
        } else if (kind == 0 && number + 2 <= spec.entryCount) {
            const std::string model = modelNameFor(rng);
            Bytes content = archive_builder::modelContent(model, logNormalSize(rng, spec.sizeSigma));
            const Bytes body = archive_builder::gameLikeContent(rng, content.size() - 0x60);
            std::copy(body.begin(), body.end(), content.begin() + 0x60);
            writer.add(modelFileName(number, model, "TMC"), content, true);
            writer.countModel();
            const Bytes companion = archive_builder::gameLikeContent(rng, logNormalSize(rng, spec.sizeSigma));
            writer.add(modelFileName(number + 1, model, "TMCL"), companion, true);
        } else if (kind <= 2) {
            writer.add(datName(number), archive_builder::noiseContent(rng, logNormalSize(rng, spec.sizeSigma)), false);
        } else {
            writer.add(datName(number), archive_builder::gameLikeContent(rng, logNormalSize(rng, spec.sizeSigma)),
                       true);
        }
    }
    if (!writer.finish()) return false;
    const Totals& totals = writer.totals();
    std::printf("%s: %u entries (%llu compressed, %llu models), %.1f MB decoded, %.1f MB stored, largest %.1f MB\n",
                spec.name, spec.entryCount, static_cast<unsigned long long>(totals.compressedCount),
                static_cast<unsigned long long>(totals.modelCount), totals.decoded / 1e6, totals.stored / 1e6,
                totals.largest / 1e6);
    return true;
}

bool writeBulkCorpus(const std::string& dir) {
    Rng rng(5005);
    CorpusWriter writer(dir, kBulkEntryCount);
    while (writer.count() < kBulkEntryCount) {
        writer.add(datName(writer.count()), archive_builder::gameLikeContent(rng, kBulkEntrySize), true);
    }
    if (!writer.finish()) return false;
    const Totals& totals = writer.totals();
    std::printf("bulk: %u entries, %.1f MB decoded, %.1f MB stored\n", kBulkEntryCount, totals.decoded / 1e6,
                totals.stored / 1e6);
    return true;
}

bool writeImportCorpus(const std::string& dir) {
    Rng rng(3003);
    if (!archive_builder::writeFile(dir + "/new.dat", archive_builder::gameLikeContent(rng, kImportSize))) return false;
    archive_builder::ArchiveBuilder target;
    for (int i = 0; i < 8; ++i)
        target.add(archive_builder::compressedEntry(archive_builder::gameLikeContent(rng, 20000)));
    return archive_builder::writeFile(dir + "/target.databin", target.build());
}

// A bomb: three entries, the middle one 4095 MiB of zeros from a stream of about 4 MB.
constexpr std::uint32_t kBombMebibytes = 4095;

bool writeBombCorpus(const std::string& dir) {
    archive_builder::ArchiveBuilder bomb;
    bomb.add(archive_builder::storedEntry(archive_builder::textBytes("before")));
    bomb.add(archive_builder::zeroBombEntry(kBombMebibytes));
    bomb.add(archive_builder::storedEntry(archive_builder::textBytes("after")));
    const Bytes archive = bomb.build();
    std::printf("bomb: 3 entries, %.1f MB decoded, archive %.1f MB\n", (std::uint64_t{kBombMebibytes} << 20) / 1e6,
                archive.size() / 1e6);
    return archive_builder::writeFile(dir + "/archive.databin", archive);
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s unpack tiny|many|small|large|bulk DIR\n       %s import DIR\n       %s bomb DIR\n",
                 program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0 && std::strcmp(argv[2], "bulk") == 0) {
        if (writeBulkCorpus(argv[3])) return 0;
        std::fprintf(stderr, "can't write the bulk corpus in %s\n", argv[3]);
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) {
        for (const CorpusSpec& spec : kCorpora) {
            if (std::strcmp(argv[2], spec.name) != 0) continue;
            if (writeUnpackCorpus(spec, argv[3])) return 0;
            std::fprintf(stderr, "can't write the %s corpus in %s\n", spec.name, argv[3]);
            return 1;
        }
        return usage(argv[0]);
    }
    if (argc == 3 && std::strcmp(argv[1], "bomb") == 0) {
        if (writeBombCorpus(argv[2])) return 0;
        std::fprintf(stderr, "can't write the bomb in %s\n", argv[2]);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "import") == 0) {
        if (writeImportCorpus(argv[2])) return 0;
        std::fprintf(stderr, "can't write the import corpus in %s\n", argv[2]);
        return 1;
    }
    return usage(argv[0]);
}
