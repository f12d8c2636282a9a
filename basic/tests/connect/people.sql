CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, city TEXT, weight REAL);
INSERT INTO people VALUES (1, 'Ada', 'London', 61.5);
INSERT INTO people VALUES (2, 'Brook', NULL, -1.23456789012e+100);
INSERT INTO people VALUES (3, 'Cato', 'Paris', NULL);
INSERT INTO people VALUES (4, 'Dana', 'Rome', 3.14159265358979);
CREATE VIEW heavy_people AS SELECT name, weight FROM people WHERE weight > 10;
