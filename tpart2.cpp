// tpart2 - runs the check pass on "part2.don" in the working directory.
#include "part2/part2.h"

int main() {
    testchgt();
    return 0;
}
