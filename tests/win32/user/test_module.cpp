// A module with one icon resource, loaded by the modules test at run time.
extern "C" const unsigned char module_resource_TestIcon[] = {1, 2, 3};
