// The application object: the last guard around every event handler.
#pragma once

#include <QApplication>

// An error that an event handler lets out is reported through the global
// object's error handler and goes no further, so it can never end the program
// unseen. Its windows read icon themes only from the system's folders.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};
