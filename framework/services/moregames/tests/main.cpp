/*
 * Hands the command line to the shared test runner and returns its result.
 */
#include "framework/core/testing/FrameworkTestMain.h"

int main(int argc, char** argv)
{
    return qvtest::runFrameworkTests(argc, argv);
}
