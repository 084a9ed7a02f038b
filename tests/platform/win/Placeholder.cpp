// Replaced by the layer tests.
