#ifndef GEOMETRY_DEMO_ROTATE_VECTOR_H
#define GEOMETRY_DEMO_ROTATE_VECTOR_H

#include "geometry/vector.h"

// Builds the axis-angle matrix of angle (radians) about axis, multiplies it
// with *v by Matrix3's product and stores the product in *v. The product reads
// the matrix in the transposed sense, so *v turns by minus the angle about a
// unit axis (README). The axis is not normalised: a zero axis scales *v by
// cos(angle).
void RotateVector(float angle, geometry::Vector3* v,
                  const geometry::Vector3* axis);

#endif  // GEOMETRY_DEMO_ROTATE_VECTOR_H
