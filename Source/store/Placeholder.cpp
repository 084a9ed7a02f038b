// Removed once the store has its first unit.
