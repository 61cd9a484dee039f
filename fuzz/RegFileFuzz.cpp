// .reg import: a file is checked whole before anything is written. The store is the fuzzing
// machine's own, so what one input imports is there for the next.
#include "FuzzMachine.h"

#include "machine/Machine.h"
#include "machine/RegFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseFreshMachine(FUZZ_CODE_PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto current = machine::Machine::current();
    machine::RegFile::import(current->registry(), fuzz::AsText(data, size), FUZZ_CODE_PAGE);
    return 0;
}
