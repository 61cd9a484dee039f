// The machine's hot paths: resolving a deep path whose every component needs the
// case-insensitive fallback, and deleting a large registry subtree in one transaction.
#include "machine/Machine.h"
#include "machine/RegistryStore.h"
#include "win32/Windows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// There are 24 folder levels plus the file, which is why the components counter reports 25.
constexpr int kDepth = 24;
// These are siblings placed beside each LevelN folder. drive_c and each LevelN folder below
// Level23 get Other0 to Other49; Level23 holds only Target.txt.
constexpr int kEntriesPerFolder = 50;

// A machine in a temporary folder for the length of one benchmark.
class ScratchMachine {
public:
    ScratchMachine()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        ::unsetenv("VANTREL_TRACE");
        (void)machine::Machine::create(m_root / "machine");
        m_machine = *machine::Machine::useFolder(m_root / "machine");
    }
    ~ScratchMachine()
    {
        // The machine is released and made no longer current before its folder is removed.
        m_machine.reset();
        machine::Machine::forgetCurrent();
        fs::remove_all(m_root);
    }
    machine::Machine& machine() { return *m_machine; }
    // drive_c is the host folder behind C:, so "c:\level0" resolves to drive()/Level0.
    fs::path drive() const { return m_root / "machine" / "drive_c"; }

private:
    fs::path m_root;
    std::shared_ptr<machine::Machine> m_machine;
};

// C:\Level00\...\Level23\Target.txt, each folder with some other entries to scan past.
// Returns the path written in the other case, so every component misses its exact lookup.
std::string makeDeepTree(const fs::path& drive)
{
    fs::path host = drive;
    std::string windows = "c:";
    for (int level = 0; level < kDepth; ++level) {
        for (int i = 0; i < kEntriesPerFolder; ++i) {
            fs::create_directories(host / ("Other" + std::to_string(i)));
        }
        std::string name = "Level" + std::to_string(level);
        host /= name;
        fs::create_directories(host);
        // Components are written in lowercase and the file name in uppercase. For level 0 the host
        // folder is drive/Level0 but the Windows path gains "\level0".
        windows += "\\level" + std::to_string(level);
    }
    std::ofstream(host / "Target.txt") << "x";
    return windows + "\\TARGET.TXT";
}

// Each iteration resolves all 25 other-case components. A failed lookup stops the run with an
// error, so a failing lookup is not measured as if it succeeded.
void BM_ResolveDeepPathOtherCase(benchmark::State& state)
{
    ScratchMachine scratch;
    const std::string path = makeDeepTree(scratch.drive());
    for (auto _ : state) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            state.SkipWithError("the deep path did not resolve");
            break;
        }
        benchmark::DoNotOptimize(attributes);
    }
    state.counters["components"] = kDepth + 1;
}
BENCHMARK(BM_ResolveDeepPathOtherCase);

// This is the exact-case baseline: the returned path is discarded and
// "C:\Level0\...\Level23\Target.txt" is built as written on disk.
void BM_ResolveDeepPathExactCase(benchmark::State& state)
{
    ScratchMachine scratch;
    std::string path = "C:";
    makeDeepTree(scratch.drive());
    for (int level = 0; level < kDepth; ++level) {
        path += "\\Level" + std::to_string(level);
    }
    path += "\\Target.txt";
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFileAttributesA(path.c_str()));
    }
    state.counters["components"] = kDepth + 1;
}
BENCHMARK(BM_ResolveDeepPathExactCase);

void BM_ResolveMissingNameInDeepFolder(benchmark::State& state)
{
    ScratchMachine scratch;
    std::string path = makeDeepTree(scratch.drive());
    // rfind cuts off "\TARGET.TXT" and keeps the other-case folders, so only the final name,
    // "absent.txt", matches nothing.
    path = path.substr(0, path.rfind('\\')) + "\\absent.txt";
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFileAttributesA(path.c_str()));
    }
}
BENCHMARK(BM_ResolveMissingNameInDeepFolder);

// range(0) comes from Arg(10000). Each iteration fills Software\Large with 10000 values and 10000
// subkeys while timing is paused, then times only the delete.
void BM_SHDeleteKeyLargeSubtree(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ScratchMachine scratch;
    machine::RegistryStore& store = scratch.machine().registry();
    const auto hkcu = machine::RegistryStore::rootKey(machine::RegistryRoot::CurrentUser);
    for (auto _ : state) {
        state.PauseTiming();
        // The fill runs inside one store transaction. The first failed create or set ends it with
        // that status.
        auto filled = store.transaction([&]() -> machine::Status {
            auto key = store.createKey(hkcu, "Software\\Large");
            if (!key) {
                return key.error();
            }
            for (int i = 0; i < count; ++i) {
                std::string n = std::to_string(i);
                if (auto rc = store.setValue(key->key, "Value" + n, machine::regtype::String, "data " + n); !rc) {
                    return rc;
                }
                if (auto sub = store.createKey(key->key, "Sub" + n); !sub) {
                    return sub.error();
                }
            }
            return machine::success();
        });
        if (!filled) {
            state.SkipWithError("cannot fill the key");
            break;
        }
        state.ResumeTiming();
        // The delete removes Software\Large, so the next iteration's fill starts again from no
        // key.
        if (SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Large") != ERROR_SUCCESS) {
            state.SkipWithError("SHDeleteKeyA failed");
            break;
        }
    }
    // Each i adds one value and one subkey, so 10000 gives 20000.
    state.counters["values+subkeys"] = 2.0 * count;
}
BENCHMARK(BM_SHDeleteKeyLargeSubtree)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
