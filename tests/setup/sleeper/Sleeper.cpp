#include <windows.h>

// A small program that only waits: a test runs a copy of it where the installer expects the
// standalone program or the plug-in, to see that a running file is left alone.
int main()
{
    Sleep (60000);
    return 0;
}
