// Removed once the model has its first unit.
