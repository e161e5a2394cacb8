// A shared library that serves no classes: loading it by class name must
// fail cleanly.
extern "C" __attribute__((visibility("default"))) int lumivar_unrelated_function() { return 42; }
