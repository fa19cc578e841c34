// The network library's side in libAppServices: the library opened on the first download, and
// the dialog's functions that need no network.
#include "AppNetworkModule.h"

#include "DlgHttpDownLoad.h"

#include <QLatin1String>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace {

// The library beside this one (the bundle's lib/, or the build's), whatever the program's own
// search path.
std::string modulePath()
{
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&AppNetworkModule_get), &self) && self.dli_fname) {
        const std::string library = self.dli_fname;
        const std::string::size_type slash = library.rfind('/');
        if (slash != std::string::npos)
            return library.substr(0, slash + 1) + APP_NETWORK_MODULE_FILE;
    }
    return APP_NETWORK_MODULE_FILE;
}

[[noreturn]] void cannotOpen(const std::string& path, const char* why)
{
    std::fprintf(stderr, "Cannot open the network library %s: %s\n", path.c_str(),
                 why ? why : "unknown reason");
    std::abort();
}

const AppNetworkModule* open()
{
    const std::string path = modulePath();
    // Kept open for the rest of the run: its dialogs and sockets may outlive any owner.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        cannotOpen(path, dlerror());
    const auto entry = reinterpret_cast<AppNetworkModuleEntry>(
        dlsym(module, APP_NETWORK_MODULE_ENTRY));
    if (!entry)
        cannotOpen(path, "it has no " APP_NETWORK_MODULE_ENTRY);
    return entry();
}

} // namespace

const AppNetworkModule& AppNetworkModule_get()
{
    static const AppNetworkModule* const module = open();
    return *module;
}

QString DlgHttpDownLoad::download(const QString& url, const QString& localFile,
                                  const QString& serverName, QWidget* parent, qint64 maxBytes)
{
    return AppNetworkModule_get().download(url, localFile, serverName, parent, maxBytes);
}

bool DlgHttpDownLoad::isPlaceholderAddress(const QString& url)
{
    const QString host = QUrl(url).host().toLower();
    for (const char* domain : {"example", "invalid", "test", "localhost"}) {
        const QLatin1String name(domain);
        if (host.endsWith(QLatin1Char('.') + name)
            || (host == name && host != QLatin1String("localhost")))
            return true;
    }
    return false;
}
