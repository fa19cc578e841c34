// The services that reach the network (the download dialog and its HTTP reading, the
// single-instance guard) live in a library of their own, libAppNetwork.so beside
// libAppServices, opened the first time a download is asked for: Qt Network and the libraries it
// brings (Kerberos, the proxy resolver) are then never loaded by a program, or before a moment,
// that downloads nothing (the editor's start-up among them). libAppServices defines
// DlgHttpDownLoad::download as a call through the library's table, so that callers see no
// difference; programs that use the dialog or the guard themselves link the library.
#ifndef APP_NETWORK_MODULE_H
#define APP_NETWORK_MODULE_H

#include <QString>

class QWidget;

// The library's functions reached from libAppServices.
struct AppNetworkModule {
    // DlgHttpDownLoad::download, as the library defines it.
    QString (*download)(const QString& url, const QString& localFile, const QString& serverName,
                        QWidget* parent, qint64 maxBytes);
};

// The library's file name, and the one name looked up in it: a function that returns its table.
#define APP_NETWORK_MODULE_FILE "libAppNetwork.so"
#define APP_NETWORK_MODULE_ENTRY "appNetworkModule"
typedef const AppNetworkModule* (*AppNetworkModuleEntry)();

// The library's table, the library opened on the first call. A library that cannot be opened is
// a broken installation: the reason is written on the error output and the program ends, as it
// would had the program loader not found a library.
const AppNetworkModule& AppNetworkModule_get();

#endif
