/*
 * Hands the command line to runApplication and exits with its status.
 */
#include "app/views/Application.h"

int main(int argc, char** argv) {
    return velmo::runApplication(argc, argv);
}
