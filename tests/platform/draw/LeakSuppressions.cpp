// SDL starts D-Bus with the video system and libdbus keeps its global state until a dbus_shutdown
// that SDL 2.26 never calls; the leak checker is told to look past it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
