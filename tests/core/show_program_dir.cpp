// Prints the folder the program finds itself in, then the lines of the chr.txt there (or the failure
// that reading it gave). The core tests copy it into folders of odd names and run it there.
#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char* argv[]) {
    const std::string dir = zelkomo::ExecutableDirectory(argc > 0 ? argv[0] : "");
    std::fwrite(dir.data(), 1, dir.size(), stdout);
    std::fputc('\n', stdout);
    try {
        for (const std::string_view line : zelkomo::LoadLines(zelkomo::JoinPath(dir, "chr.txt")))
            std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    } catch (const zelkomo::Failure& failure) {
        std::printf("%s\n", failure.what());
    }
    return 0;
}
