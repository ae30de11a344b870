#pragma once
#include <cstdint>

// Hooks installed by higher layers, shared by the dab coverage kernels and the tool span kernels so that both draw
// from one sequence and obey one switch. Installing is atomic, so any thread may install or read them.

// The random source gives one draw of the program's shared pseudo-random sequence (its low 8 bits are used); null
// restores the default per-thread generator.
void SetDabRandomSource(int32_t (*source)());
// The relief switch query reports the developer relief switch; null restores the default (off).
void SetDabReliefSwitchQuery(bool (*query)());

// One draw of the shared sequence, through the installed source.
int32_t DrawPaintRandom();
// The next count draws of the shared sequence, in order, as count calls of DrawPaintRandom() give them (the default
// source fills them in one pass).
void DrawPaintRandoms(int32_t* draws, int32_t count);
// The developer relief switch as the installed query reports it.
bool IsReliefSwitchOn();
