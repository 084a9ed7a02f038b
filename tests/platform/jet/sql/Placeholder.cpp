// Replaced by the translator's tests.
