#pragma once

namespace tsr::dsp
{

/** a × b rounded to float on its own. In the loops compiled with FMA the compiler joins a
    product with the add after it into one fused operation, rounded once; for a running sum
    that is never pulled back, such as an LFO's phase or a random drift that steers one, the
    changed roundings would add up over minutes into a different position. Kept apart, the
    product and with it the sum keep the unfused form's bits. The empty statement hides the
    product's origin from the compiler and costs no instruction. */
[[gnu::always_inline]] inline float unfusedProduct (float a, float b) noexcept
{
    float product = a * b;
    asm ("" : "+x"(product));
    return product;
}

/** The same in double: a polynomial inlined into loops compiled with and without FMA keeps one
    set of bits when each of its products is kept apart so. */
[[gnu::always_inline]] inline double unfusedProduct (double a, double b) noexcept
{
    double product = a * b;
    asm ("" : "+x"(product));
    return product;
}

/** The same on every lane of a vector of four floats. */
template <typename Lanes>
    requires (sizeof (Lanes) == 16 && sizeof (Lanes{}[0]) == 4)
[[gnu::always_inline]] inline Lanes unfusedProduct (Lanes a, Lanes b) noexcept
{
    Lanes product = a * b;
    asm ("" : "+x"(product));
    return product;
}

} // namespace tsr::dsp
