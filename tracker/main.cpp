#include "HourvaneStartup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunHourvane(app, TServices::Real());
}
