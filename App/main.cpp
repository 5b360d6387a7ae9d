/*
 * Builds the host, then returns the launch's result as exit code.
 */
#include "App/Application/TLLaunch.h"
#include "Platform/Kit/ApplicationHost.h"

int main(int argc, char** argv) {
    kit::ApplicationHost host(argc, argv);
    return TLLaunch::run(host.arguments());
}
