// Compiled only to carry the precompiled headers that the project's targets reuse.
