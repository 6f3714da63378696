// The demo program: the runtime's process entry running the demo script.
#include "demo/script.h"
#include "runtime/program/lifecycle.h"

int main(int argc, char** argv)
{
    run_program(argc, argv, run_demo_script);
}
