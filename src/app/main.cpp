#include "app/App.h"

int main(int argc, char** argv) {
    return dm::RunApp(argc, argv);
}
