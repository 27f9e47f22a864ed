// Compiled against the core libraries' include path only by the structure test, which
// passes when the compiler cannot find the widget header: the cores know no widget.
#include <QWidget>

int probe()
{
    return sizeof(QWidget);
}
