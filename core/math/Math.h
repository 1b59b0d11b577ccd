#pragma once
// Every math type and helper at once.

#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Frustum.h"
#include "core/math/IntVector.h"
#include "core/math/MathUtils.h"
#include "core/math/Matrix33.h"
#include "core/math/Matrix44.h"
#include "core/math/OrientedBox.h"
#include "core/math/Plane.h"
#include "core/math/Quaternion.h"
#include "core/math/Random.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Triangle.h"
#include "core/math/ValueNoise.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#if __has_include("core/math/Timer.h")
#include "core/math/Timer.h"
#endif
