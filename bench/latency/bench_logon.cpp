// Logs on to a schema the way the log-on dialog does (the session window
// made, the connection opened, the schema tree read and the log-on schema's
// objects listed and painted) and prints how long that took and how many
// rows the list shows:
//   ours wall_ms=<n> rows=<n>
// wall_ms runs from the start of main() until the list is painted.
//   bench_logon SCHEMA

#include "../benchsession.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_logon SCHEMA\n");
        return 2;
    }
    qxsubInitialize();
    auto main = std::make_unique<TfrmMain>();
    TfrmObject *s = benchSession(main.get(), QString::fromLocal8Bit(argv[1]));
    s->lstObject->scrollToBottom();
    s->repaint();
    QApplication::processEvents();
    std::printf("ours wall_ms=%lld rows=%d\n", t.elapsed(), s->lstObject->ItemCount());
    return 0;
}
