// Writing one trace line: what every traced call pays. With tracing off the cost is a flag
// test; with tracing on, the line's JSON and one append. The /dev/null variant leaves the file
// system out, so the line's own building shows.
#include "machine/Machine.h"
#include "machine/Trace.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class TracedMachine {
public:
    explicit TracedMachine(bool traceToNull)
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        (void)machine::Machine::create(m_root / "machine");
        m_machine = *machine::Machine::useFolder(m_root / "machine");
        if (traceToNull) {
            fs::create_symlink("/dev/null", m_machine->tracePath());
        }
    }
    ~TracedMachine()
    {
        ::unsetenv("VANTREL_TRACE");
        m_machine.reset();
        machine::Machine::forgetCurrent();
        fs::remove_all(m_root);
    }

private:
    fs::path m_root;
    std::shared_ptr<machine::Machine> m_machine;
};

// A typical line: a path argument, a number, a result and an error.
void WriteOneLine()
{
    machine::TraceRecord record("CreateFileA");
    record.arg("lpFileName", "C:\\Program Files\\Harbor Works\\Tidemark Notes\\readme \"first\".txt")
        .arg("dwDesiredAccess", std::int64_t{0x80000000})
        .arg("lpSecurityAttributes", static_cast<const char*>(nullptr));
    record.result(std::int64_t{-1}).error(32);
}

void BM_TraceLineOff(benchmark::State& state)
{
    TracedMachine machine(false);
    ::unsetenv("VANTREL_TRACE");
    for (auto _ : state) {
        WriteOneLine();
    }
}
BENCHMARK(BM_TraceLineOff);

void BM_TraceLineToDevNull(benchmark::State& state)
{
    TracedMachine machine(true);
    ::setenv("VANTREL_TRACE", "1", 1);
    for (auto _ : state) {
        WriteOneLine();
    }
}
BENCHMARK(BM_TraceLineToDevNull);

void BM_TraceLineToFile(benchmark::State& state)
{
    TracedMachine machine(false);
    ::setenv("VANTREL_TRACE", "1", 1);
    for (auto _ : state) {
        WriteOneLine();
    }
}
BENCHMARK(BM_TraceLineToFile);

} // namespace
