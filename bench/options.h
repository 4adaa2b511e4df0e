// solveurs benchmarks: the command-line lists of the benchmark programs.
#ifndef SOLVEURS_BENCH_OPTIONS_H
#define SOLVEURS_BENCH_OPTIONS_H

#include <cstdlib>
#include <cstring>
#include <vector>

// "200,1000,4000" as its numbers.
inline std::vector<int> liste(const char *s) {
    std::vector<int> v;
    for (char *p = const_cast<char *>(s); *p != '\0';) {
        v.push_back(static_cast<int>(std::strtol(p, &p, 10)));
        if (*p == ',') p++;
    }
    return v;
}

// Whole comma-separated names: "FactLU" is not in "FactLUPivot,Cholesky".
inline bool choisi(const char *filtre, const char *nom) {
    const std::size_t l = std::strlen(nom);
    for (const char *p = filtre; *p != '\0';) {
        const char *fin = std::strchr(p, ',');
        const std::size_t k = fin != nullptr ? static_cast<std::size_t>(fin - p) : std::strlen(p);
        if (k == l && std::strncmp(p, nom, l) == 0) return true;
        if (fin == nullptr) break;
        p = fin + 1;
    }
    return false;
}

#endif
