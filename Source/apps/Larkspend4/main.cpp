// Larkspend4, the main program. The main window is not built yet: until it is, the program only
// reports that and ends.
#include <cstdio>

int main()
{
    std::fputs("Larkspend4: 主程序窗口尚未完成（The main window is not built yet; the data layer and its tests are.)\n",
                stdout);
    return 0;
}
