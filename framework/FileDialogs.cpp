#include "FileDialogs.h"

std::unique_ptr<IFileDialogs> CreateWidgetFileDialogs()
{
    return nullptr;
}
