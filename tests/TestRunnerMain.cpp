// The entry point of an area's test executable: runs the test file named by the first argument.
#include "support/TestMain.h"

int main(int argc, char* argv[]) {
    return TestRegistry::Run(argc, argv);
}
