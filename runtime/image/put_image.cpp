// Scaled image copy.
#include "runtime/image/put_image.h"

// FIXME: the body arrives with the drawing operations.
void put_image(double, double, double, double, ImageHandle, ImageHandle, double, double,
               double, double, uint32_t)
{
}
