#include "src/startup.h"

// The program takes no arguments and ignores any it is given.
int main() { return corvadel::run(shell::AppBuilder{}); }
