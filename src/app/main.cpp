/*
 * Calls InstallLastResort first, then returns what RunWithLastResort gives for RunApp.
 */
#include "app/App.h"
#include "app/LastResort.h"

int main(int argc, char** argv) {
    dm::InstallLastResort();
    return dm::RunWithLastResort(dm::RunApp, argc, argv);
}
