// A library the test library depends on: its symbols must not pass for the test library's.
extern "C" __attribute__((visibility("default"))) int DepOnly() {
    return 99;
}
