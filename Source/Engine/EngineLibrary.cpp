// The engine library is the sum of its subsystem modules; this file only gives
// the aggregate target a translation unit of its own.
