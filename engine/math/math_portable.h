#pragma once
// Sine, cosine and arc cosine of the engine's own. The C libraries of the platforms round the last bit
// of these functions differently, and a match step that used them would drift apart between two
// machines of different systems playing one match online. These are written in plain IEEE double
// arithmetic (argument reduction and fixed polynomials; sqrt, fmod and the four operations round
// exactly alike everywhere), so every build computes the same bits. They are accurate to about one
// unit in the last place of a double; the simulation rounds them to float.
namespace kmath {

// sin and cos of an angle in degrees; the angle is reduced exactly, so any finite size works.
// Non-finite angles give NaN.
double SinDegrees(double degrees);
double CosDegrees(double degrees);

// The arc cosine in radians, 0 to pi; NaN outside [-1, 1].
double Acos(double x);

}  // namespace kmath
