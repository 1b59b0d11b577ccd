/*
 * Hands the process arguments to RunGame and returns its result as the exit code.
 */
#include "app/EntryPoint.h"

int main(int argc, char** argv)
{
    return RunGame(argc, argv);
}
