// The engine and the services name the libraries they use in their dynamic section (NEEDED), as
// the program loader and packaging tools read it: a machine without one of them refuses to start
// the editor rather than end it in the middle of the work. The engine defines none of those
// libraries' functions itself. Read from the ELF files this test program runs with.
#include <gtest/gtest.h>

#include "AppPaths.h"
#include "KMutex.h"

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>

namespace {

// The file of the loaded library that holds `address`.
std::string libraryHolding(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

// What a 64-bit ELF file's dynamic section and dynamic symbol table say.
struct DynamicSection {
    bool read = false;
    std::vector<std::string> needed;
    std::set<std::string> defined; // global and weak symbols the file defines
};

DynamicSection readDynamic(const std::string& path)
{
    DynamicSection result;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        return result;
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header)
        return result;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr)
        || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size())
        return result;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff,
                header.e_shnum * sizeof(Elf64_Shdr));
    const auto inFile = [&](const Elf64_Shdr& s) {
        return s.sh_offset + s.sh_size <= bytes.size() && s.sh_link < sections.size();
    };
    const auto text = [&](const Elf64_Shdr& strings, uint64_t at) {
        return at < strings.sh_size ? std::string(bytes.data() + strings.sh_offset + at) : "";
    };
    for (const Elf64_Shdr& s : sections) {
        if (!inFile(s))
            continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (s.sh_type == SHT_DYNAMIC) {
            for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= s.sh_size; at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn entry;
                std::memcpy(&entry, bytes.data() + s.sh_offset + at, sizeof entry);
                if (entry.d_tag == DT_NEEDED)
                    result.needed.push_back(text(strings, entry.d_un.d_val));
            }
        } else if (s.sh_type == SHT_DYNSYM) {
            for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= s.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym symbol;
                std::memcpy(&symbol, bytes.data() + s.sh_offset + at, sizeof symbol);
                if (symbol.st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL)
                    result.defined.insert(text(strings, symbol.st_name));
            }
        }
    }
    result.read = true;
    return result;
}

// The entry of `needed` that names the library `stem` (its soname, "libogg.so.0" for "libogg"),
// or "".
std::string neededEntry(const std::vector<std::string>& needed, const std::string& stem)
{
    for (const std::string& name : needed) {
        if (name.rfind(stem + ".so", 0) == 0)
            return name;
    }
    return "";
}

TEST(LinkedLibraries, EachLibraryNamesTheLibrariesItUses)
{
    const struct {
        const char* library;
        const void* function; // one of the library's own functions
        std::vector<const char*> uses;
    } cases[] = {
        {"libTovraLib",
         reinterpret_cast<const void*>(&KMutex_create),
         {"libSDL2-2.0", "libsndfile", "libogg", "libvorbis", "libvorbisenc", "libvorbisfile",
          "libgecodeint", "libgecodesearch", "libgecodekernel", "libglib-2.0"}},
        {"libAppServices",
         reinterpret_cast<const void*>(&AppPaths::programDir),
         {"libTovraLib", "libQt6Network", "libQt6Widgets"}},
    };
    for (const auto& c : cases) {
        const std::string path = libraryHolding(c.function);
        SCOPED_TRACE(path);
        ASSERT_NE(std::string::npos, path.find(c.library));
        const DynamicSection dynamic = readDynamic(path);
        ASSERT_TRUE(dynamic.read);
        for (const char* use : c.uses)
            EXPECT_NE("", neededEntry(dynamic.needed, use))
                << c.library << " does not name " << use;
    }
}

TEST(LinkedLibraries, EngineDefinesNoneOfItsLibrariesFunctions)
{
    const DynamicSection engine = readDynamic(
        libraryHolding(reinterpret_cast<const void*>(&KMutex_create)));
    ASSERT_TRUE(engine.read);
    bool ownSeen = false; // the table is read: the engine's own functions are in it
    for (const std::string& name : engine.defined) {
        ownSeen = ownSeen || name.find("KMutex_create") != std::string::npos;
        for (const char* prefix : {"sf_", "ov_", "vorbis_", "ogg_", "SDL_"})
            EXPECT_NE(0u, name.rfind(prefix, 0)) << name;
    }
    EXPECT_TRUE(ownSeen);
}

} // namespace
