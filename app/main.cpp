#include "app/Startup.h"

int main(int argc, char** argv)
{
    return corvane::hmi::runApplication(argc, argv);
}
