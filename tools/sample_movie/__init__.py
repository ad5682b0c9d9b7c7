"""The sample movie that ships in assets/: its pictures, sounds, two Animate bundles,
asset manifest and clip data, all made from the readable description in film.py and
loading.py. tools/make_sample_movie.py runs it."""
